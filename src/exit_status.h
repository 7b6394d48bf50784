// The process's exit statuses, the same for every way a run can end.
#pragma once

inline constexpr int kExitOk = 0;      // every file written in full, or the help shown
inline constexpr int kExitFailed = 1;  // a file failed, the size was refused, out of
                                       // memory, or the menu was left
inline constexpr int kExitUsage = 2;   // an option error
