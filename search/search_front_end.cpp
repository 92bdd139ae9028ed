/*
 * Formats each find's members as text lines, output through the implementing class's append_line.
 */
#include "search/search_front_end.h"

void SearchFrontEnd::write_quadruplet(const FoundQuadruplet& quadruplet, bool separated) {
  for (const FoundMember& member : quadruplet.members) append_line(entry_text(member));
  if (separated) append_line("");
}
