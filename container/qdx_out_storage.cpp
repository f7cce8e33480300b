/*
 * Builds the writer's storage root and runs a book through it. Each root folder it creates sits on
 * a new code-file writer inside m_TextAndCode.
 */
#include "container/qdx_out_storage.h"

#include <optional>

#include "container/cf_ole_out_storage.h"
#include "container/container_names.h"

namespace {

class QDX_OutStorage_Impl final : public QDX_OutStorage2 {
 public:
  QDX_OutStorage_Impl(OLEStorage& root, bool compress)
      : m_Root(root), m_TextAndCode(m_Root, kCF_TextAndCodeStorage, kOleCreateMode), m_Compress(compress) {}

  OLEStorage* GetPrivateStorage() override {
    if (!m_Private) m_Private.emplace(m_Root, kCF_PrivateStorage, kOleCreateMode);
    return &*m_Private;
  }

  void ProcessRoot(QDX_Book_Out& book) override {
    ReferredPtr<QDX_OutFolder2> root;
    CreateRoot(root);
    QDX_Book_Out_Creator creator(book);
    creator.Process(*root);
    // Releasing the last node finishes the code file, so a failed close surfaces here. If Process
    // throws, this line is skipped and unwinding drops the tree unfinished.
    root.Reset();
  }

  void CreateRoot(ReferredPtr<QDX_OutFolder2>& out) override {
    QDX_CreateRootFolder(out, CF_OLEOutStorage::Create(m_TextAndCode, m_Compress));
  }

 private:
  ~QDX_OutStorage_Impl() override { m_Private.reset(); }

  // Must stay declared before m_TextAndCode, which is constructed from it.
  OLEStorage m_Root;
  OLEStorage m_TextAndCode;
  std::optional<OLEStorage> m_Private;
  bool m_Compress;
};

}  // namespace

QDX_OutStorage* QDX_OutStorage::Create(OLEStorage& root, bool compress) {
  return new QDX_OutStorage_Impl(root, compress);
}
