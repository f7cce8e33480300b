#pragma once
// Host identifiers. Each kind of ID is its own type: the same number is an
// interface in one place and a class or service in another (0x1B06 is the
// real-value interface and a text attribute class), so a table keyed by one
// kind can never be searched with a number of another kind.
#include <compare>
#include <cstdint>
#include <string>

template <class Kind>
class HostId {
 public:
  constexpr HostId() = default;
  constexpr explicit HostId(std::uint32_t value) : m_Value(value) {}
  constexpr std::uint32_t Get() const { return m_Value; }
  constexpr bool IsValid() const { return m_Value != 0; }
  friend constexpr auto operator<=>(const HostId&, const HostId&) = default;

 private:
  std::uint32_t m_Value = 0;
};

struct InterfaceIdKind {};
struct ClassIdKind {};
struct ServiceIdKind {};
struct PluginIdKind {};
struct ImplementationIdKind {};
struct ActionIdKind {};
struct WidgetIdKind {};

using PMIID = HostId<InterfaceIdKind>;     // interface IDs; utilities are interfaces too
using ClassID = HostId<ClassIdKind>;       // boss classes, command classes, attribute classes
using ServiceID = HostId<ServiceIdKind>;   // service providers and signals
using PluginID = HostId<PluginIdKind>;     // loaded plug-ins
using ImplementationID = HostId<ImplementationIdKind>;  // a plug-in's implementation of an interface
using ActionID = HostId<ActionIdKind>;     // menu actions
using WidgetID = HostId<WidgetIdKind>;     // widgets of a dialog

constexpr ClassID kInvalidClass{0};
constexpr PMIID kInvalidInterfaceID{0};

// "0x24F": the spelling used in logs, messages and document files.
std::string FormatHostId(std::uint32_t value);
template <class Kind>
std::string FormatHostId(HostId<Kind> id) {
  return FormatHostId(id.Get());
}
