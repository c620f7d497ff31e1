// Text into and out of a fixed-length field of the scale.
#pragma once

extern "C" {
int ToScaleText(char* dst, const char* src, int length);
int FromScaleText(const char* src, char* dst, int length);
}
