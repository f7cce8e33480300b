/*
 * Runs the host session: it makes the session and utilities bosses, looks after the documents,
 * runs commands and takes everything down in a fixed order. Live bosses are chained through their
 * own links, and a few released ones wait outside that chain as spares for reuse. A document
 * closed while references to it are held moves to a parked list, which later creations, opens and
 * closes clear out. Command runs and document operations report to the event log.
 */
#include "host/session/session.h"

#include <algorithm>
#include <stdexcept>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/interface_ids.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/session/session_interfaces.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

Session* g_Current = nullptr;

std::string Utf8(const std::u16string& text) { return win::Utf16ToUtf8(text); }

}  // namespace

// The check comes first, so a second session throws before it makes a boss. g_Current is set last:
// if making a boss throws, no pointer to the dead session stays behind.
Session::Session() : m_Classes(StandardClasses()) {
  if (g_Current) throw std::logic_error("a host session is already running");
  m_SessionBoss = std::make_unique<Boss>(*this, kClass_Session, BossLifetime::kOwned);
  m_UtilitiesBoss = std::make_unique<Boss>(*this, kClass_Utilities, BossLifetime::kOwned);
  g_Current = this;
}

Session::~Session() {
  // From here on KeepSpareCommand and KeepSpareObject refuse, so a boss released during the
  // teardown does not land in a slot already emptied.
  m_Ending = true;
  while (m_SpareCount > 0) delete m_SpareCommands[--m_SpareCount];
  delete std::exchange(m_SpareObject, nullptr);
  m_Documents.clear();
  m_Parked.clear();
  // Each part leaves the list before it is destroyed, so a lookup from its destructor does not
  // find it half gone. The loop also takes parts made meanwhile.
  while (!m_Parts.empty()) {
    std::unique_ptr<SessionPart> part = std::move(m_Parts.back().second);
    m_Parts.pop_back();
    part.reset();
  }
  m_UtilitiesBoss.reset();
  m_SessionBoss.reset();
  // The session's own bosses are gone here, but Current() still answers. Popping before the call
  // lets an action register another, which then runs next.
  while (!m_AtEnd.empty()) {
    std::function<void()> action = std::move(m_AtEnd.back());
    m_AtEnd.pop_back();
    action();
  }
  g_Current = nullptr;
}

Session* Session::Current() { return g_Current; }

bool Session::GetPluginFile(PluginID id, IDFile* file) const {
  const auto it = m_Plugins.find(id);
  if (it == m_Plugins.end()) return false;
  if (file) *file = it->second;
  return true;
}

// Walks the live chain only, so kept spares do not show. Sorting hides the newest-first order of
// the chain; it goes by text, so within one class UID 10 comes before UID 5.
std::vector<std::string> Session::LiveReferenceReport() const {
  std::vector<std::string> out;
  for (const Boss* boss = m_LiveBosses; boss; boss = boss->m_NextLive) {
    if (boss->RefCount() == 0) continue;
    out.push_back("class " + FormatHostId(boss->GetClass()) + " UID " + std::to_string(boss->GetUID()) + ": " +
                  std::to_string(boss->RefCount()) + " references");
  }
  std::sort(out.begin(), out.end());
  return out;
}

void Session::Register(Boss* boss) {
  boss->m_PrevLive = nullptr;
  boss->m_NextLive = m_LiveBosses;
  if (m_LiveBosses) m_LiveBosses->m_PrevLive = boss;
  m_LiveBosses = boss;
}

// Searches from the most recently kept: with three spares the body sees 2, 1, 0. The result is
// also null when the match turns out to be outdated.
CommandBoss* Session::TakeSpareCommand(ClassID cls) {
  for (std::size_t i = m_SpareCount; i-- > 0;) {
    CommandBoss* boss = m_SpareCommands[i];
    if (boss->GetClass() != cls) continue;
    // Closes the gap and keeps the oldest in slot 0, the one KeepSpareCommand drops first: taking
    // B from A, B, C leaves A, C.
    std::copy(m_SpareCommands.begin() + static_cast<std::ptrdiff_t>(i) + 1,
              m_SpareCommands.begin() + static_cast<std::ptrdiff_t>(m_SpareCount),
              m_SpareCommands.begin() + static_cast<std::ptrdiff_t>(i));
    --m_SpareCount;
    return Revive(boss) ? boss : nullptr;
  }
  return nullptr;
}

// On true the session owns the boss; on false it is untouched and still the caller's.
bool Session::KeepSpareCommand(CommandBoss* boss) noexcept {
  if (m_Ending) return false;
  if (m_SpareCount == kSpareCommands) {
    // The one kept longest goes: the classes of the last few commands are the ones that come again.
    delete m_SpareCommands[0];
    std::copy(m_SpareCommands.begin() + 1, m_SpareCommands.end(), m_SpareCommands.begin());
    --m_SpareCount;
  }
  Unregister(boss);
  m_SpareCommands[m_SpareCount++] = boss;
  return true;
}

Boss* Session::TakeSpareObject(ClassID cls) {
  if (!m_SpareObject || m_SpareObject->GetClass() != cls) return nullptr;
  Boss* boss = std::exchange(m_SpareObject, nullptr);
  return Revive(boss) ? boss : nullptr;
}

// After false the boss is gone, so callers must drop their pointer, as both Take methods do by
// returning null.
bool Session::Revive(Boss* boss) {
  Register(boss);
  if (boss->TablesCurrent()) return true;
  delete boss;  // the tables changed while it was kept: a new one is made
  return false;
}

bool Session::KeepSpareObject(Boss* boss) noexcept {
  if (m_Ending) return false;
  delete std::exchange(m_SpareObject, nullptr);
  Unregister(boss);
  m_SpareObject = boss;
  return true;
}

// A boss without a previous link is either the head or not linked at all. In the second case
// nothing changes, and clearing the links at the end makes a repeated call harmless.
void Session::Unregister(Boss* boss) {
  if (boss->m_PrevLive) {
    boss->m_PrevLive->m_NextLive = boss->m_NextLive;
  } else if (m_LiveBosses == boss) {
    m_LiveBosses = boss->m_NextLive;
  }
  if (boss->m_NextLive) boss->m_NextLive->m_PrevLive = boss->m_PrevLive;
  boss->m_PrevLive = boss->m_NextLive = nullptr;
}

Document& Session::NewDocument(DocumentData data, std::u16string name) {
  ReleaseParkedDocuments();
  // The number goes up only for unnamed documents, and before validation, so data that is refused
  // still uses one up.
  if (name.empty()) name = m_Policies.untitledDocumentName + win::Utf8ToUtf16(std::to_string(++m_Untitled));
  // Runs before the document is made, so a throw leaves the open list as it was.
  ValidateDocument(data, Utf8(name));
  m_Documents.push_back(std::make_unique<Document>(*this, std::move(data), name, IDFile()));
  m_Events.Add("document", "new " + Utf8(name));
  return *m_Documents.back();
}

// Only a DocumentError becomes a null result; other exceptions pass through. *error is written on
// failure alone.
Document* Session::OpenDocument(const IDFile& file, std::string* error) {
  ReleaseParkedDocuments();
  try {
    DocumentData data = ReadDocumentFile(file.GetPath());
    m_Documents.push_back(
        std::make_unique<Document>(*this, std::move(data), file.GetFileName().GetUTF16(), file));
  } catch (const DocumentError& e) {
    m_Events.Add("error", std::string("cannot open ") + e.what());
    if (error) *error = e.what();
    return nullptr;
  }
  m_Events.Add("document", "opened " + file.GetPath());
  return m_Documents.back().get();
}

ErrorCode Session::SaveDocumentAs(Document& document, const IDFile& file) {
  try {
    WriteDocumentFile(document.Data(), file.GetPath());
  } catch (const DocumentError& e) {
    m_Events.Add("error", std::string("cannot save ") + e.what());
    return kFailure;
  }
  // Reached only after the write succeeded; a failed save leaves file, name and modified flag
  // alone.
  document.SetFile(file);
  document.SetName(file.GetFileName().GetUTF16());
  document.SetModified(false);
  m_Events.Add("document", "saved " + Utf8(document.Name()) + " as " + file.GetPath());
  return kSuccess;
}

ErrorCode Session::SaveDocument(Document& document) {
  if (document.File().IsEmpty()) return kFailure;
  // A copy, because SaveDocumentAs replaces the document's own file while still using the one
  // passed in.
  const IDFile file = document.File();
  return SaveDocumentAs(document, file);
}

ErrorCode Session::SaveACopy(const Document& document, const IDFile& file) {
  try {
    WriteDocumentFile(document.Data(), file.GetPath());
  } catch (const DocumentError& e) {
    m_Events.Add("error", std::string("cannot save a copy: ") + e.what());
    return kFailure;
  }
  m_Events.Add("document", "saved a copy of " + Utf8(document.Name()) + " to " + file.GetPath());
  return kSuccess;
}

// After a close without held references the document is destroyed, so the caller's reference to it
// is dead. A parked one lives on, but Documents and IsOpen no longer report it, and closing it
// again fails.
ErrorCode Session::CloseDocument(Document& document) {
  const auto it = std::find_if(m_Documents.begin(), m_Documents.end(),
                               [&](const std::unique_ptr<Document>& d) { return d.get() == &document; });
  if (it == m_Documents.end()) return kFailure;
  const std::string name = Utf8(document.Name());
  const std::int64_t held = document.LiveReferences();
  if (held > 0) {
    // With a limit of 2 and two documents parked, a third with held references stays open and the
    // close fails.
    if (static_cast<int>(m_Parked.size()) >= m_Policies.maxParkedDocuments) {
      m_Events.Add("error", "cannot close " + name + ": " + std::to_string(held) + " references still held");
      return kFailure;
    }
    m_Events.Add("document", "closed " + name + " with " + std::to_string(held) + " references still held");
    m_Parked.push_back(std::move(*it));
  } else {
    m_Events.Add("document", "closed " + name);
    // Taken off the open list before it is destroyed, so nothing run by its destructor finds it
    // there.
    std::unique_ptr<Document> gone = std::move(*it);
    m_Documents.erase(it);
    gone.reset();
    // Destroying the document may have dropped the last references to a parked one.
    ReleaseParkedDocuments();
    return kSuccess;
  }
  m_Documents.erase(it);
  return kSuccess;
}

void Session::ReleaseParkedDocuments() {
  m_Parked.erase(std::remove_if(m_Parked.begin(), m_Parked.end(),
                                [](const std::unique_ptr<Document>& d) { return d->LiveReferences() == 0; }),
                 m_Parked.end());
}

std::vector<Document*> Session::Documents() const {
  std::vector<Document*> out;
  for (const auto& d : m_Documents) out.push_back(d.get());
  return out;
}

bool Session::IsOpen(const Document* document) const {
  return std::any_of(m_Documents.begin(), m_Documents.end(),
                     [&](const std::unique_ptr<Document>& d) { return d.get() == document; });
}

ErrorCode Session::ProcessCommand(ICommand* command) {
  // Only a command object is of the command kind (CommandBoss and what derives from it).
  Boss* object = command ? &command->GetBoss() : nullptr;
  // The kind test is what makes the static_cast below valid.
  if (!object || object->Kind() != BossKind::kCommand) return kFailure;
  auto* boss = static_cast<CommandBoss*>(object);
  // Logged before the depth goes up: a command stands at its caller's depth, and what Run logs
  // stands one deeper.
  m_Events.Add("command", boss->Description());
  ++m_CommandDepth;
  m_Events.SetDepth(m_CommandDepth);
  ErrorCode code = kSuccess;
  // An injected failure supplies the code and Run is skipped, so the command has no effect.
  const bool injected = m_Faults.TakeFailure(boss->GetClass(), &code);
  if (!injected) code = boss->Run();
  --m_CommandDepth;
  m_Events.SetDepth(m_CommandDepth);
  if (code != kSuccess) {
    // Set on failure only; a later success does not clear it, so an inner failure remains visible
    // even if the outer command succeeds.
    m_GlobalError = code;
    m_Events.Add("command", "failed: " + boss->Name() + " (error " + std::to_string(code) +
                                (injected ? ", injected" : "") + ")");
  }
  return code;
}

ISession* Session::SessionInterface() {
  IPMUnknown* p = m_SessionBoss->Query(kIID_Session);
  if (!p) return nullptr;
  p->Release();  // the session object lives as long as the session
  return InterfaceCast<ISession>(p);
}

IPMUnknown* Session::QueryUtility(PMIID iid) { return m_UtilitiesBoss->Query(iid); }

}  // namespace host

ISession* GetExecutionContextSession() {
  host::Session* session = host::Session::Current();
  return session ? session->SessionInterface() : nullptr;
}
