/* The floor of the whole-process timing: a program that does nothing but
 * write a given number of bytes from memory to standard output.
 *
 *   floor BYTES
 */
#include <stdlib.h>
#include <unistd.h>

static char bytes[64 * 1024];

int main(int argc, char** argv) {
  long left = argc > 1 ? atol(argv[1]) : 0;
  while (left > 0) {
    const size_t piece = left < (long)sizeof bytes ? (size_t)left : sizeof bytes;
    const ssize_t done = write(STDOUT_FILENO, bytes, piece);
    if (done <= 0) {
      return 1;
    }
    left -= done;
  }
  return 0;
}
