/* The least a merge program must do, as one static process: read every
 * input, write their bytes to a temporary file beside the output, fsync it,
 * rename it over the output and fsync the folder, the same syncs as the
 * record writer. No parsing at all: what resmerge spends beyond this is the
 * price of the format and of the table.
 *
 *   floor OUT INPUT...
 */
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buffer[1 << 20];

static int copy(int from, int to) {
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0)
            return 0;
        if (n < 0)
            return -1;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, (size_t)(n - done));
            if (w < 0)
                return -1;
            done += w;
        }
    }
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fputs("usage: floor OUT INPUT...\n", stderr);
        return 2;
    }
    char temp[4096], folder[4096];
    snprintf(temp, sizeof temp, "%s.floor-XXXXXX", argv[1]);
    snprintf(folder, sizeof folder, "%s", argv[1]);
    int out = mkstemp(temp);
    if (out < 0)
        return 1;
    for (int i = 2; i < argc; ++i) {
        int in = open(argv[i], O_RDONLY);
        if (in < 0 || copy(in, out) != 0)
            return 1;
        close(in);
    }
    if (fsync(out) != 0 || close(out) != 0 || rename(temp, argv[1]) != 0)
        return 1;
    int dir = open(dirname(folder), O_RDONLY | O_DIRECTORY);
    if (dir < 0 || fsync(dir) != 0)
        return 1;
    return 0;
}
