// Another program holding a lock on a file, as an office suite or a backup tool may: a classic POSIX
// record lock (fcntl F_SETLK) over the whole file, kept until its input closes or it is killed.
//   book_lock_holder <file> read|write
// Prints "held", or "busy" when the lock could not be taken.
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: book_lock_holder <file> read|write\n");
        return 2;
    }
    const bool writing = std::string(argv[2]) == "write";
    const int fd = ::open(argv[1], writing ? O_RDWR : O_RDONLY);
    if (fd < 0) {
        return 3;
    }
    struct flock lock {};
    lock.l_type = writing ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET; // from 0 with length 0: the whole file, however long it grows
    std::printf("%s\n", fcntl(fd, F_SETLK, &lock) == 0 ? "held" : "busy");
    std::fflush(stdout);
    char ignored = 0;
    while (::read(STDIN_FILENO, &ignored, 1) > 0) {
    }
    return 0;
}
