/*
 * Checks a mode word in two stages: a word malformed for the given use yields STG_E_INVALIDFLAG,
 * and only then does a well-formed but unsupported one yield STG_E_INVALIDFUNCTION.
 */
#include "platform/cfb/mode_check.h"

#include "platform/cfb/stgm.h"

namespace cfb::detail {

HRESULT CheckMode(std::uint32_t mode, ModeUse use) {
  constexpr std::uint32_t kUnsupported = STGM_TRANSACTED | STGM_CONVERT | STGM_PRIORITY | STGM_NOSCRATCH |
                                         STGM_NOSNAPSHOT | STGM_DIRECT_SWMR | STGM_DELETEONRELEASE | STGM_SIMPLE;
  constexpr std::uint32_t kKnown = STGM_ACCESS_MASK | STGM_SHARE_MASK | STGM_CREATE | kUnsupported;
  if ((mode & ~kKnown) != 0) return STG_E_INVALIDFLAG;
  if ((mode & STGM_ACCESS_MASK) == 0x3u) return STG_E_INVALIDFLAG;
  // The share field is compared as a number: 0 to 0x40 pass here, 0x50 to 0x70 fail.
  if ((mode & STGM_SHARE_MASK) > STGM_SHARE_DENY_NONE) return STG_E_INVALIDFLAG;
  const bool create = (mode & STGM_CREATE) != 0;
  switch (use) {
    case ModeUse::kCreateFile:
      if (!CanWrite(mode)) return STG_E_INVALIDFLAG;
      break;
    case ModeUse::kOpenFile:
      if (create) return STG_E_INVALIDFLAG;
      break;
    case ModeUse::kCreateChild:
    case ModeUse::kOpenChild:
      if (use == ModeUse::kOpenChild && create) return STG_E_INVALIDFLAG;
      if ((mode & STGM_SHARE_MASK) != STGM_SHARE_EXCLUSIVE) return STG_E_INVALIDFLAG;
      break;
  }
  // Tested after the switch so that a malformed word wins: STGM_CREATE | STGM_TRANSACTED for
  // kOpenFile gives STG_E_INVALIDFLAG.
  if ((mode & kUnsupported) != 0) return STG_E_INVALIDFUNCTION;
  if (use == ModeUse::kOpenFile && CanWrite(mode)) return STG_E_INVALIDFUNCTION;
  return S_OK;
}

}  // namespace cfb::detail
