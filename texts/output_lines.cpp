// The lines a run writes: entries of a find, the time line, the separator.
#include "texts/output_lines.h"

std::string entry_text(const FoundMember& member) {
  return member.member + "\r\n  = " + std::to_string(member.f) + " \u00B7 " + member.cofactor;
}

std::string time_line(const std::string& time_caption) { return "Zeit: " + time_caption; }
