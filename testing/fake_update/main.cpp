// A stand-in for a newer build: it writes its arguments, one a line, to the
// file named by TESSALOOM_FAKE_UPDATE_MARKER and ends.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* marker = std::getenv("TESSALOOM_FAKE_UPDATE_MARKER");
  if (!marker) return 2;
  std::FILE* out = std::fopen(marker, "w");
  if (!out) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  return std::fclose(out) == 0 ? 0 : 1;
}
