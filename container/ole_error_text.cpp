/*
 * Turns an OLE result code into a message format and raises it as a filter exception with the
 * element's name. OleErrorMessage does the lookup, several codes sharing one text, and
 * OleErrorText supplies the argument.
 */
#include "container/ole_error_text.h"

#include <cstdint>

#include "container/filter_exception.h"

const char* OleErrorMessage(HRESULT code) {
  // The cast lets the codes be written as unsigned constants; as a signed HRESULT, those from
  // 0x80000000 up are negative.
  switch (static_cast<std::uint32_t>(code)) {
    case 0x80030001u:
    case 0x800300FFu:
      return "Invalid flags combination while accessing '%ls'";
    case 0x80030002u:
    case 0x80030003u:
      return "File or storage object '%ls' does not exist";
    case 0x80030004u:
      return "Too many open files while accessing %ls'";
    case 0x80030005u:
    case 0x80030020u:
    case 0x80030021u:
      return "Insufficient permissions to work with file or storage object '%ls'";
    case 0x80030008u:
    case 0x8007000Eu:
      // This text has no placeholder, so the name that OleErrorText passes along does not appear
      // in it.
      return "Out of memory.";
    case 0x80030009u:
      return "Invalid object pointer";
    case 0x8003001Du:
      return "Disk error while writing to '%ls'";
    case 0x80030050u:
      return "File or storage object '%ls' already exists";
    case 0x80030057u:
    case 0x80070057u:
      return "Invalid argument";
    case 0x80030070u:
      return "There is no space left on the storage device while writing to '%ls'";
    case 0x800300FCu:
      return "'%ls' is invalid name";
    case 0x80030102u:
      return "The storage object '%ls' has been invalidated";
    case 0x80030103u:
      return "Data cannot be written to '%ls' for reasons other than no access or space";
    case 0x80030104u:
    case 0x80030105u:
      return "The storage format of '%ls' is not supported";
    case 1u:
      return "Data could not be read from the stream '%ls'";
    case 0x8000FFFFu:
      return "Unknown OLE exception";
    // Success is not singled out: code 0 lands here too, so call OleErrorText only once a failure
    // is known.
    default:
      return "Unknown exception.";
  }
}

void OleErrorText(HRESULT code, const char16_t* element_name) {
  static const char16_t kEmpty[] = u"";
  // A null name is replaced by an empty string, so formats with %ls get a valid pointer.
  ThrowFilterException(OleErrorMessage(code), element_name ? element_name : kEmpty);
}
