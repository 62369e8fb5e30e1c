// Checks of the fields of a GS1 DataBar coupon (application identifier
// 8110) and the coupon data composed from them.
#pragma once

#include <cstddef>
#include <string>

// The fields in order: the leading text; company prefix, offer code, save
// value, primary purchase requirement, its code and family code; the second
// purchase's rules code, requirement, requirement code, family code and
// company prefix; the third purchase's requirement, requirement code,
// family code and company prefix; expiry date, start date, serial number;
// the four one-digit codes of data field 9 (save value code, the item it
// applies to, store coupon flag, don't multiply flag). A serial number has
// 6 to 15 characters, its length digit counted from 6 as a company
// prefix's.
enum : int { kCouponCheckFields = 23 };

// Appends '0' plus the field's length, then the field; gives the field.
const char* strcatlen(std::string& dest, const char* field);

// Checks the fields one after the other and composes the coupon data into
// out (at most outSize - 1 characters and a zero). 1 when every check
// passed and the data has at most 70 characters; otherwise 0 after one
// message naming the first wrong field, out holding what was composed so
// far.
int verifycoupon(const char* const fields[kCouponCheckFields], char* out, size_t outSize);
