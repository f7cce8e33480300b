/*
 * Opens the container's storages for the import and leads from them to the book. The text-and-code
 * storage is opened with the object, the private one on first request. ProcessRoot gets its folder
 * from OpenRoot, which creates a new reader at each call.
 */
#include "import/reader/qdx_in_storage.h"

#include <optional>

#include "container/container_names.h"
#include "import/reader/cf_ole_in_storage.h"

namespace {

class QDX_InStorage_Impl final : public QDX_InStorage2 {
 public:
  explicit QDX_InStorage_Impl(OLEStorage& root)
      : m_Root(root), m_TextAndCode(m_Root, kCF_TextAndCodeStorage, kOleReadMode) {}

  // Once opened (share-exclusive) it cannot be probed again.
  bool HasPrivateStorage() override { return m_Private || m_Root.HasStorage(kCF_PrivateStorage); }

  // The pointer belongs to this object and must not outlive it. If opening throws, m_Private stays
  // empty and a later call tries again.
  OLEStorage* GetPrivateStorage() override {
    if (!m_Private) m_Private.emplace(m_Root, kCF_PrivateStorage, kOleReadMode);
    return &*m_Private;
  }

  bool ProcessRoot(QDX_Book_In& book) override {
    ReferredPtr<QDX_InFolder2> root;
    OpenRoot(root);
    if (!root) return false;
    QDX_Book_In_Opener opener(book);
    opener.Process(*root);
    return true;
  }

  void OpenRoot(ReferredPtr<QDX_InFolder2>& out) override {
    QDX_OpenRootFolder(out, CF_OLEInStorage::Create(m_TextAndCode));
  }

 private:
  ~QDX_InStorage_Impl() override { m_Private.reset(); }

  // Must stay declared before m_TextAndCode, whose initializer opens from it.
  OLEStorage m_Root;
  OLEStorage m_TextAndCode;
  std::optional<OLEStorage> m_Private;
};

}  // namespace

QDX_InStorage* QDX_InStorage::Create(OLEStorage& root) { return new QDX_InStorage_Impl(root); }
