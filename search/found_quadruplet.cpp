/*
 * Joins a member and its factorisation into one CRLF-separated text.
 */
#include "search/found_quadruplet.h"

std::string entry_text(const FoundMember& member) {
  return member.member + "\r\n  = " + std::to_string(member.f) + " \u00B7 " + member.cofactor;
}
