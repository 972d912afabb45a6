#pragma once
// The squeeze command's naming rule: the name a squeezed copy of a file gets, and
// what REVERSE means for a file. READ.ME -> READ.MQ, REPORT.TXT -> REPORT.TQT,
// X.H and X.HO -> X.HQ, README -> README.QQQ.

#include <string>

namespace fw::sq {

struct SqueezePlan {
  /// 'S' to squeeze, 'U' to unsqueeze; 'R' stays 'R' for a name without an
  /// extension of two or three characters, and such a file is unsqueezed.
  char key = 'S';
  /// The squeezed name: the entry name with its extension's second character
  /// made 'Q', or "QQQ"/"Q" appended so that it has one.
  std::string output_name;
  /// Key S on a name whose extension's second character is already 'Q'.
  bool already_squeezed = false;
};

/// Applies the rule to a directory entry name for the operation key S, U or R.
SqueezePlan PlanSqueeze(const char* entry_name, char key);

}  // namespace fw::sq
