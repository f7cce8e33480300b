// The thread-dictionary hierarchy of a text model (0x2FF), the thread
// dictionaries of stories, footnotes and tables (0x26C), and their threads.
#include <map>
#include <optional>

#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/thread_dictionary.h"
#include "host/session/session.h"
#include "host/text/text_threads.h"

namespace host {

namespace {

// A transient object naming one thread; it looks the thread up on every call.
class TextStoryThreadBoss final : public Boss {
 public:
  TextStoryThreadBoss(Document& doc, UID owner, std::int32_t key)
      : Boss(doc.GetSession(), kClass_TextStoryThread, BossLifetime::kReleasedAtZero),
        m_Doc(&doc),
        m_Owner(owner),
        m_Key(key) {}

  std::optional<ThreadData> Thread() const {
    if (!GetSession().IsOpen(m_Doc)) return std::nullopt;
    // Looked up again only after an edit: a table walk asks every cell's thread.
    if (!m_Looked || m_Generation != m_Doc->Generation()) {
      m_Thread = FindThread(m_Doc->Data(), m_Owner, m_Key);
      m_Generation = m_Doc->Generation();
      m_Looked = true;
    }
    return m_Thread;
  }

 private:
  Document* m_Doc;
  UID m_Owner;
  std::int32_t m_Key;
  mutable bool m_Looked = false;
  mutable std::uint64_t m_Generation = 0;
  mutable std::optional<ThreadData> m_Thread;
};

// A document can give any class number to an object: the thread views are
// only built on the object made for them.
bool IsThreadBoss(Boss& boss) { return dynamic_cast<TextStoryThreadBoss*>(&boss) != nullptr; }

class TextStoryThreadView final : public View<ITextStoryThread, TextStoryThreadBoss> {
 public:
  using View::View;
  TextIndex GetTextStart() const override {
    const auto t = Owner().Thread();
    return t ? t->start : 0;
  }
  std::int32_t GetTextSpan() const override {
    const auto t = Owner().Thread();
    return t ? t->length : 0;
  }
};

class ThreadDictHierarchyView final : public View<IThreadDictHierarchy, ObjectBoss> {
 public:
  using View::View;
  UID NextUID(UID uid) const override {
    const Document& doc = Owner().Doc();
    if (!m_Built || m_Generation != doc.Generation()) {
      m_Next.clear();
      const std::vector<UID> owners = ThreadOwners(doc.Data(), Owner().GetUID());
      for (std::size_t i = 0; i + 1 < owners.size(); ++i) m_Next.emplace(owners[i], owners[i + 1]);
      m_Generation = doc.Generation();
      m_Built = true;
    }
    const auto it = m_Next.find(uid);
    return it == m_Next.end() ? kInvalidUID : it->second;
  }

 private:
  // Rebuilt after an edit, so that a walk over many tables stays linear.
  mutable bool m_Built = false;
  mutable std::uint64_t m_Generation = 0;
  mutable std::map<UID, UID> m_Next;
};

class ThreadDictionaryView final : public View<IThreadDictionary, ObjectBoss> {
 public:
  using View::View;
  ITextStoryThread* QueryThread(std::int32_t key) const override {
    Document& doc = Owner().Doc();
    if (!m_Built || m_Generation != doc.Generation()) {
      m_Threads = ThreadsOf(doc.Data(), Owner().GetUID());
      m_Generation = doc.Generation();
      m_Built = true;
    }
    if (!m_Threads.count(key)) return nullptr;
    auto* boss = new TextStoryThreadBoss(doc, Owner().GetUID(), key);
    IPMUnknown* p = boss->Query(kIID_TextStoryThread);
    if (!p) {
      delete boss;  // the thread interface is switched off
      return nullptr;
    }
    return dynamic_cast<ITextStoryThread*>(p);
  }

 private:
  mutable bool m_Built = false;
  mutable std::uint64_t m_Generation = 0;
  mutable std::map<std::int32_t, ThreadData> m_Threads;
};

bool HasThreads(Boss& boss) {
  const auto* object = dynamic_cast<ObjectBoss*>(&boss);
  return object && ThreadModelOf(object->Doc().Data(), object->GetUID()) != kInvalidUID;
}

}  // namespace

void RegisterThreadDictionaryViews(ClassRegistry& classes) {
  classes.Define<TextStoryThreadView>(kClass_TextStoryThread, kIID_TextStoryThread, &IsThreadBoss);
  for (ClassID cls : {kClass_TextStory, kClass_EndnoteStory}) {
    classes.Define<ThreadDictHierarchyView>(cls, kIID_ThreadDictHierarchy, &HasThreads);
    classes.Define<ThreadDictionaryView>(cls, kIID_ThreadDictionary, &HasThreads);
  }
  for (ClassID cls : {kClass_FootnoteReference, kClass_Table}) {
    classes.Define<ThreadDictionaryView>(cls, kIID_ThreadDictionary, &HasThreads);
  }
}

}  // namespace host
