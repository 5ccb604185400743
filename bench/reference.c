/* The yardstick for the whole program: a careful C program that makes the
 * same system calls as the quiz for a recorded dialogue. It reads standard
 * input in 64 KiB blocks until it ends, then makes one write per chunk of
 * the recording, whose chunks are separated by NUL bytes. */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int write_all(const char *bytes, size_t size) {
  while (size > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, size);
    if (written <= 0) return -1;
    bytes += written;
    size -= (size_t)written;
  }
  return 0;
}

int main(int argc, char **argv) {
  static char block[65536];
  struct stat status;
  int recording;
  char *chunks, *chunk, *end;
  if (argc != 2 || (recording = open(argv[1], O_RDONLY)) < 0 ||
      fstat(recording, &status) != 0)
    return 2;
  chunks = malloc((size_t)status.st_size + 1);
  if (chunks == NULL || read(recording, chunks, (size_t)status.st_size) !=
                            (ssize_t)status.st_size)
    return 2;
  end = chunks + status.st_size;
  *end = '\0';
  while (read(STDIN_FILENO, block, sizeof block) > 0) {
  }
  for (chunk = chunks; chunk < end; chunk += strlen(chunk) + 1) {
    if (write_all(chunk, strlen(chunk)) != 0) return 101;
  }
  return 0;
}
