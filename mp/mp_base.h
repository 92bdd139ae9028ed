// The arithmetic of the multi-precision library, topic by topic.
//
// Numbers are passed by reference, inputs first and outputs last; an output may be
// the same object as an input unless noted. An optional output is a pointer,
// nullptr meaning absent. While mp_error is set every routine returns at once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "mp/mp_types.h"

// ---- Life cycle and comparison (mp_lifecycle.cpp) ----
void mp_init_prim(mp_int& a, int32_t n);
void mp_init(mp_int& a);
void mp_init_size(mp_int& a, int32_t n);
void mp_init_size2(mp_int& a, mp_int& b, int32_t n);
void mp_init2(mp_int& a, mp_int& b);
void mp_init4(mp_int& a, mp_int& b, mp_int& c, mp_int& d);
void mp_init5(mp_int& a, mp_int& b, mp_int& c, mp_int& d, mp_int& e);
void mp_init_multi_p(std::initializer_list<mp_int*> list);
void mp_init_multi(std::span<mp_int> list);
void mp_init_copy(mp_int& a, const mp_int& b);  // a := new copy of b
void mp_grow(mp_int& a, int32_t n);
void mp_clear(mp_int& a);
void mp_clear2(mp_int& a, mp_int& b);
void mp_clear4(mp_int& a, mp_int& b, mp_int& c, mp_int& d);
void mp_clear5(mp_int& a, mp_int& b, mp_int& c, mp_int& d, mp_int& e);
void mp_clear_multi(std::span<mp_int> list);

void mp_clamp(mp_int& a);
void mp_zero(mp_int& a);
void mp_set(mp_int& a, mp_digit d);
void mp_set_int(mp_int& a, int32_t v);
int32_t mp_get_int(const mp_int& a);
bool mp_is_longint(const mp_int& a, int32_t& v);
void mp_copy(const mp_int& a, mp_int& b);
void mp_exch(mp_int& a, mp_int& b);
void mp_abs(const mp_int& a, mp_int& b);

int mp_cmp(const mp_int& a, const mp_int& b);
int mp_cmp_mag(const mp_int& a, const mp_int& b);
int mp_cmp_d(const mp_int& a, mp_digit d);
bool mp_is_ge(const mp_int& a, const mp_int& b);
bool mp_iseven(const mp_int& a);
bool mp_is1(const mp_int& a);
int32_t mp_bitsize(const mp_int& a);
int32_t bitsize32(uint32_t x);
bool is_pow2_32(int32_t x, int32_t& k);

// ---- Addition, subtraction and single-digit arithmetic (mp_add.cpp) ----
void s_mp_add(const mp_int& a, const mp_int& b, mp_int& z);
void s_mp_sub(const mp_int& a, const mp_int& b, mp_int& z);
void mp_add(const mp_int& a, const mp_int& b, mp_int& z);
void mp_sub(const mp_int& a, const mp_int& b, mp_int& z);
void s_mp_add_d(const mp_int& a, mp_digit b, mp_int& z);
void mp_add_d(const mp_int& a, mp_digit b, mp_int& z);
void mp_sub_d(const mp_int& a, mp_digit b, mp_int& z);
void mp_inc(mp_int& a);
void mp_dec(mp_int& a);
void mp_mul_d(const mp_int& a, mp_digit b, mp_int& z);
void s_mp_div_d(const mp_int& a, mp_digit b, mp_int* q, mp_digit& r);
void s_mp_mod_int(const mp_int& a, int32_t b, int32_t& r);
void mp_mod_int(const mp_int& a, int32_t b, int32_t& r);
void mp_mod_2k(const mp_int& a, int32_t k, mp_int& r);

// ---- Shifts and bits (mp_shift.cpp) ----
void mp_lshd(mp_int& a, int32_t cnt);
void mp_lshd2(const mp_int& a, mp_int& b, int32_t cnt);
void mp_rshd(mp_int& a, int32_t cnt);
void mp_shl(const mp_int& a, int32_t b, mp_int& z);
void mp_shr(const mp_int& a, int32_t b, mp_int& z);
void mp_mul_2(mp_int& a);
void mp_shl1(const mp_int& a, mp_int& b);
void mp_div_2(mp_int& a);
void mp_div_2k(const mp_int& a, int32_t k, mp_int& q, mp_int* r);
void s_mp_mod_2k(const mp_int& a, int32_t k, mp_int& r);
void mp_setbit(mp_int& a, int32_t n);
bool mp_isbit(const mp_int& a, int32_t n);
void mp_set_pow2(mp_int& a, int32_t k);

// ---- Multiplication (mp_mul.cpp) ----
void mp_mul(const mp_int& a, const mp_int& b, mp_int& c);
void mp_sqr(const mp_int& a, mp_int& b);
void s_mp_mul(const mp_int& a, const mp_int& b, mp_int& c, int32_t digs);
void s_mp_sqr(const mp_int& a, mp_int& b);
// v := read-only view of digits lo..hi of a; shares a's digits, never written or released.
void s_mp_slice(const mp_int& a, int32_t lo, int32_t hi, mp_int& v);

// ---- Fast multiplication (mp_fastmul.cpp) ----
void mp_karatsuba_mul(const mp_int& a, const mp_int& b, mp_int& c);
void mp_karatsuba_sqr(const mp_int& a, mp_int& b);
void mp_toom3_mul(const mp_int& a, const mp_int& b, mp_int& c);
void mp_toom3_sqr(const mp_int& a, mp_int& b);

// ---- Division (mp_div.cpp) ----
void mp_divrem(const mp_int& a, const mp_int& b, mp_int* q, mp_int* r);
void mp_div(const mp_int& a, const mp_int& b, mp_int& q);
void mp_mod(const mp_int& a, const mp_int& b, mp_int& c);
void s_mp_divrem(const mp_int& a, const mp_int& b, mp_int* q, mp_int* r);
void s_mp_div(const mp_int& a, const mp_int& b, mp_int* q, mp_int* r);
mp_digit s_mp_qdigit(mp_digit x2, mp_digit x1, mp_digit x0, mp_digit yt, mp_digit yt1);

// ---- Recursive division (mp_recdiv.cpp) ----
// R, Q are distinct from each other and from A, B.
void s_mp_recdiv(const mp_int& A, const mp_int& B, bool wantq, mp_int& R, mp_int& Q);
void s_mp_div_2by1(const mp_int& A, const mp_int& B, int32_t s, mp_int& Q, mp_int& R);
// Q and R may be the same object as Ahi; Alo is distinct from both.
void s_mp_div_3by2(const mp_int& Ahi, const mp_int& Alo, const mp_int& B, const mp_int& Bhi,
                   const mp_int& Blo, int32_t h, bool doubled, mp_int& Q, mp_int& R);
void mp_or(const mp_int& a, const mp_int& b, mp_int& c);

// ---- Radix conversion (mp_radix.cpp) ----
// Reads one number at p, leaves p at the character that ended it. `stopset` holds
// the characters (compared after upper-case folding) that end the number.
void s_mp_read_radix(mp_int& a, const char*& p, uint16_t radix, bool sign_allowed,
                     std::string_view stopset);
void mp_read_radix(mp_int& a, const char* text, uint16_t radix);
void mp_read_radix_astr(mp_int& a, const std::string& s, uint16_t radix);
void mp_read_decimal(mp_int& a, const std::string& s);
int32_t mp_radix_size(const mp_int& a, uint16_t radix);
void s_mp_toradix_n(const mp_int& a, uint16_t radix, bool plus, char*& str, int32_t& maxlen);
void s_mp_radix_astr(const mp_int& a, uint16_t radix, bool plus, std::string& s);
void mp_radix_astr(const mp_int& a, uint16_t radix, std::string& s);
void mp_decimal(const mp_int& a, std::string& s);
void s_mp_reverse(char* buffer, int32_t n);

// ---- Montgomery arithmetic (mp_montgomery.cpp) ----
void mp_montgomery_setup(const mp_int& n, mp_digit& rho);
void mp_montgomery_calcnorm(mp_int& a, const mp_int& b);
void mp_montgomery_reduce(mp_int& x, const mp_int& n, mp_digit rho);
