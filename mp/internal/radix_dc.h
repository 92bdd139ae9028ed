// Internal: the long-number method of s_mp_radix_astr (mp_radix_dc.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "mp/mp_types.h"

// Writes the non-zero a in the radix into s, which it sizes to `size` characters
// first (mp_radix_size's count and room to spare) and cuts to the text at the end.
void s_mp_radix_astr_dc(const mp_int& a, uint16_t radix, bool plus, std::string& s, int32_t size);
