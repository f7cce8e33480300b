#pragma once
// The running host: one per process at a time (GetExecutionContextSession).
// It holds the class table, the open documents, the event log, the answer
// provider, the clock, the host policies, the fault injector, the loaded
// plug-ins and the count of live references.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "host/core/class_registry.h"
#include "host/core/fault_injector.h"
#include "host/document/document_data.h"
#include "host/session/answer_provider.h"
#include "host/session/event_log.h"
#include "host/session/font_catalog.h"
#include "host/session/host_policies.h"
#include "host/session/session_clock.h"
#include "host/values/base_types.h"
#include "host/values/id_file.h"

class ICommand;
class ISession;
class IDataBase;

namespace host {

class Document;
class CommandBoss;
class Session;

// State a room above the session keeps per session (loaded plug-ins, string
// tables, menus, books): one of each kind, made on first use.
class SessionPart {
 public:
  virtual ~SessionPart() = default;
};

constexpr std::int32_t kRomanFeatureSet = 0x100;
constexpr std::int32_t kJapaneseFeatureSet = 0x101;

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The session being run; null when none.
  static Session* Current();

  ClassRegistry& Classes() { return m_Classes; }
  EventLog& Events() { return m_Events; }
  SessionClock& Clock() { return m_Clock; }
  HostPolicies& Policies() { return m_Policies; }
  FaultInjector& Faults() { return m_Faults; }
  // The fonts the font manager (0x3E01) knows.
  FontCatalog& Fonts() { return m_Fonts; }
  // Not owned; null gives the safe answers.
  void SetAnswerProvider(AnswerProvider* provider) { m_Answers = provider; }
  AnswerProvider& Answers() { return m_Answers ? *m_Answers : m_SafeAnswers; }
  // The alerts shown so far, with their answers.
  std::vector<ShownAlert>& Alerts() { return m_Alerts; }
  // Alert suppression (0x11C op12 switches it): while on, an alert is not
  // shown, the answer provider is not asked, it is logged and answered with
  // its default button.
  void SetAlertsSuppressed(bool on) { m_AlertsSuppressed = on; }
  bool AlertsSuppressed() const { return m_AlertsSuppressed; }

  // The file of a loaded plug-in (what interface 0x10E answers).
  void SetPluginFile(PluginID id, IDFile file) { m_Plugins[id] = std::move(file); }
  bool GetPluginFile(PluginID id, IDFile* file) const;
  std::int32_t FeatureSet() const { return m_FeatureSet; }
  void SetFeatureSet(std::int32_t id) { m_FeatureSet = id; }

  // References held right now on every object of the session.
  std::int64_t LiveReferences() const { return m_Live; }
  // "class 0x7F000101 UID 5: 2 references" for every object with references.
  std::vector<std::string> LiveReferenceReport() const;

  // Documents. Every open makes a new, separate document; closing never saves.
  Document& NewDocument(DocumentData data, std::u16string name = {});  // throws DocumentError
  Document* OpenDocument(const IDFile& file, std::string* error = nullptr);
  ErrorCode SaveDocumentAs(Document& document, const IDFile& file);
  // Into its own file; kFailure for a document never saved.
  ErrorCode SaveDocument(Document& document);
  // Writes the current state; the document's file, name and modified flag stay.
  ErrorCode SaveACopy(const Document& document, const IDFile& file);
  ErrorCode CloseDocument(Document& document);
  std::vector<Document*> Documents() const;
  bool IsOpen(const Document* document) const;

  // Commands: logged, re-entrant; the fault injector can make any fail.
  ErrorCode ProcessCommand(ICommand* command);
  std::int32_t CommandDepth() const { return m_CommandDepth; }
  ErrorCode GlobalErrorCode() const { return m_GlobalError; }
  void SetGlobalErrorCode(ErrorCode code) { m_GlobalError = code; }

  // Interfaces of the session object and the utilities (with a reference).
  ISession* SessionInterface();  // no reference added
  IPMUnknown* QueryUtility(PMIID iid);

  // The part of kind T (constructed from the session on first use). Parts go
  // after the documents, in the reverse order of making, before the session's
  // own objects.
  template <class T>
  T& Part() {
    const std::type_index key(typeid(T));
    for (auto& [k, part] : m_Parts) {
      if (k == key) return static_cast<T&>(*part);
    }
    auto made = std::make_unique<T>(*this);
    T& out = *made;
    m_Parts.emplace_back(key, std::move(made));
    return out;
  }
  template <class T>
  T* FindPart() const {
    for (const auto& [k, part] : m_Parts) {
      if (k == std::type_index(typeid(T))) return static_cast<T*>(part.get());
    }
    return nullptr;
  }
  // Runs once every object of the session is gone, last registered first (a
  // loaded module is unloaded there, after the objects its code made).
  void AtEnd(std::function<void()> action) { m_AtEnd.push_back(std::move(action)); }

  // Bookkeeping of Boss.
  void CountReference(std::int32_t delta) { m_Live += delta; }
  void Register(Boss* boss);
  void Unregister(Boss* boss);

  // Command objects given back at their last release, kept (out of the live
  // objects) for the next command of their class: the text commands run one
  // an edit. At most kSpareCommands; deleted first when the session ends.
  static constexpr std::size_t kSpareCommands = 4;
  // A kept object of class cls, live again; null when none.
  CommandBoss* TakeSpareCommand(ClassID cls);
  // Kept (the one kept longest goes when there is no room); false once the
  // session is ending (the caller deletes it).
  bool KeepSpareCommand(CommandBoss* boss) noexcept;
  // The same for one transient object of another kind (the drawing style
  // the text interface hands out for every look-up): one is kept, the one
  // kept before goes.
  Boss* TakeSpareObject(ClassID cls);
  bool KeepSpareObject(Boss* boss) noexcept;

 private:
  void ReleaseParkedDocuments();
  // A kept spare taken back: true when it answers as a new one would; deleted otherwise.
  bool Revive(Boss* boss);

  ClassRegistry m_Classes;
  EventLog m_Events;
  SessionClock m_Clock;
  HostPolicies m_Policies;
  FaultInjector m_Faults;
  FontCatalog m_Fonts;
  SafeAnswerProvider m_SafeAnswers;
  AnswerProvider* m_Answers = nullptr;
  std::vector<ShownAlert> m_Alerts;
  bool m_AlertsSuppressed = false;
  std::map<PluginID, IDFile> m_Plugins;
  std::int32_t m_FeatureSet = kRomanFeatureSet;
  std::int64_t m_Live = 0;
  Boss* m_LiveBosses = nullptr;  // the newest; the rest through Boss::m_NextLive
  std::int32_t m_CommandDepth = 0;
  ErrorCode m_GlobalError = kSuccess;
  std::int32_t m_Untitled = 0;
  std::unique_ptr<Boss> m_SessionBoss;
  std::unique_ptr<Boss> m_UtilitiesBoss;
  std::vector<std::unique_ptr<Document>> m_Documents;
  std::vector<std::unique_ptr<Document>> m_Parked;  // closed, references still held
  std::vector<std::pair<std::type_index, std::unique_ptr<SessionPart>>> m_Parts;
  std::vector<std::function<void()>> m_AtEnd;
  std::array<CommandBoss*, kSpareCommands> m_SpareCommands{};
  std::size_t m_SpareCount = 0;
  Boss* m_SpareObject = nullptr;
  bool m_Ending = false;
};

}  // namespace host

// The session, as the host gives it to plug-ins (no reference added); null when none.
ISession* GetExecutionContextSession();
