// A stand-in gauge for the runner's tests: counts its calls in a file.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) void UPDATE(const char* text, int* state) {
  if (FILE* f = std::fopen("GAUGE.LOG", "ab")) {
    std::fputs(text, f);
    std::fputs("\n", f);
    std::fclose(f);
  }
  *state = 0;
}
extern "C" __attribute__((visibility("default"))) void GAUGE(const int*, int* state) { *state = 0; }
