/* The floor of the whole-process timing: the least any lister does. It
 * reads the input file whole and writes a given number of bytes to
 * standard output.
 *
 *   floor FILE BYTES
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static char bytes[64 * 1024];

int main(int argc, char** argv) {
  if (argc < 3) {
    return 2;
  }
  const int input = open(argv[1], O_RDONLY);
  if (input < 0) {
    return 1;
  }
  ssize_t got;
  while ((got = read(input, bytes, sizeof bytes)) > 0) {
  }
  if (got < 0 || close(input) != 0) {
    return 1;
  }
  long left = atol(argv[2]);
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
