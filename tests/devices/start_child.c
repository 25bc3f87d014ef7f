/* Starts a program for the device tests: in a given folder, ended with SIGKILL when the test that
 * started it ends.
 *
 * Usage: start_child <folder> <pid of the test> <program> [arguments...]
 * (a program without a slash is looked up in PATH)
 *
 * The tests run in a multi-threaded Python process under the umockdev preload, which wraps chdir()
 * and takes a lock of its own there. A forked child that changes folder (Popen's cwd) or runs Python
 * code (preexec_fn) before exec can find that lock held by a thread that does not exist in the child
 * and wait for ever. So the test's child does nothing but exec this program; the folder and the
 * parent-death signal are set here, in a fresh single-threaded process. */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: start_child <folder> <pid of the test> <program> [arguments...]\n");
        return 127;
    }
    char* end = NULL;
    long test = strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || test <= 0) {
        fprintf(stderr, "start_child: not a process id: '%s'\n", argv[2]);
        return 127;
    }
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        fprintf(stderr, "start_child: prctl(PR_SET_PDEATHSIG): %s\n", strerror(errno));
        return 127;
    }
    /* The test may have ended before the signal was asked for: then nobody would send it. */
    if (getppid() != (pid_t)test)
        return 127;
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "start_child: chdir %s: %s\n", argv[1], strerror(errno));
        return 127;
    }
    execvp(argv[3], argv + 3);
    fprintf(stderr, "start_child: exec %s: %s\n", argv[3], strerror(errno));
    return 127;
}
