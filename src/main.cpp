// Placeholder entry point until the runnable file manager lands.
#include <cstdio>

int main() {
  std::puts("FILEWARD 2.00");
  return 0;
}
