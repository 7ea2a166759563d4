#include <cstdio>

int main() {
  std::fprintf(stderr, "Sonivert 2003: this start is not available yet.\n");
  return 1;
}
