/* The I/O floor of a two-pass run: reads the source twice in large blocks,
 * then once more by lines, writing a listing line (13 characters and the
 * source line) per line and a code-file record per four lines. What no
 * two-pass assembler writing both files can go below on this machine.
 *
 *   io_floor SOURCE OUT  (writes OUT.log and OUT.cod)
 */
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  static char block[1 << 20];
  static char listing_buffer[1 << 20];
  char line[4096];
  char name[4096];
  if (argc != 3 || strlen(argv[2]) > sizeof name - 8) {
    fprintf(stderr, "usage: io_floor SOURCE OUT\n");
    return 2;
  }
  for (int pass = 0; pass < 2; ++pass) {
    FILE* f = fopen(argv[1], "rb");
    if (!f) return 1;
    while (fread(block, 1, sizeof block, f) > 0) {
    }
    fclose(f);
  }
  FILE* f = fopen(argv[1], "rb");
  snprintf(name, sizeof name, "%s.log", argv[2]);
  FILE* log = fopen(name, "wb");
  snprintf(name, sizeof name, "%s.cod", argv[2]);
  FILE* cod = fopen(name, "wb");
  if (!f || !log || !cod) return 1;
  setvbuf(log, listing_buffer, _IOFBF, sizeof listing_buffer);
  long lines = 0;
  while (fgets(line, sizeof line, f)) {
    fputs("T0000 1123A  ", log);
    fputs(line, log);
    if (++lines % 4 == 0) fputs("T-00000000 16  3A 12 01 00 3A 12 01 00 3A 12 01 00 3A 12 01 00\n", cod);
  }
  fclose(f);
  fclose(log);
  fclose(cod);
  return 0;
}
