#pragma once
// Host decisions the plug-ins leave open, as named settings of the session.
// Each default is the documented behaviour (host/README.md).
#include <cstdint>
#include <string>

namespace host {

struct HostPolicies {
  // The chunk of the text interface (its text-iterator result) ends where the
  // run of equal drawing style ends (default) or reads on to the end of the
  // text model.
  bool textChunkReadsPastStyleRun = false;

  // New documents without a name are called this, followed by a running number.
  std::u16string untitledDocumentName = u"Untitled-";

  // Most documents closed while references into them are still held: closing
  // parks them until the references go (or the session ends); beyond this
  // count a close with live references fails instead.
  int maxParkedDocuments = 64;

  // The measurement units of the preferences (0x1202): indexes into the
  // unit list (0x1203: 0 points, 1 picas, 2 inches, 3 millimeters, 4 centimeters).
  std::int16_t horizontalUnit = 0;
  std::int16_t verticalUnit = 0;
};

}  // namespace host
