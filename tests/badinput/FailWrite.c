/* A preload library that makes a save fail part of the way through, for the
 * "nothing lost" tests. It acts only on files under KVISTRA_FAIL_DIR:
 *   KVISTRA_FAIL_AFTER=<n>   after n bytes written to such files, a write
 *                            writes what still fits and the next one fails
 *                            with ENOSPC;
 *   KVISTRA_FAIL_KILL=1      instead of failing, the process is killed
 *                            there (an interrupted save);
 *   KVISTRA_FAIL_RENAME=1    renaming onto a file there fails with EIO. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long long written;

static int Watched(const char* path) {
    const char* dir = getenv("KVISTRA_FAIL_DIR");
    return dir != NULL && *dir != '\0' && strncmp(path, dir, strlen(dir)) == 0;
}

static int WatchedFd(int fd) {
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    return Watched(path);
}

ssize_t write(int fd, const void* buf, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    if (real == NULL) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    const char* after = getenv("KVISTRA_FAIL_AFTER");
    if (after == NULL || fd <= STDERR_FILENO || !WatchedFd(fd)) return real(fd, buf, count);
    const long long limit = atoll(after);
    if (written + (long long)count > limit) {
        if (getenv("KVISTRA_FAIL_KILL") != NULL) raise(SIGKILL);
        const long long room = limit - written;
        if (room > 0) {
            const ssize_t n = real(fd, buf, (size_t)room);
            if (n > 0) written += n;
            return n;
        }
        errno = ENOSPC;
        return -1;
    }
    const ssize_t n = real(fd, buf, count);
    if (n > 0) written += n;
    return n;
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (real == NULL) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (getenv("KVISTRA_FAIL_RENAME") != NULL && Watched(to)) {
        errno = EIO;
        return -1;
    }
    return real(from, to);
}
