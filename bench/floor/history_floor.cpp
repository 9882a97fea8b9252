// history_floor: the floor of any report over a billing history. Reads
// every record of the file in blocks of 1 MB and sums one field (the file
// count), and prints the sum, so that nothing of the reading is skipped.
//
//   history_floor FILE

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: history_floor FILE\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    constexpr std::size_t recordSize = 28;
    constexpr std::size_t filesAt = 20;
    std::vector<unsigned char> block((1u << 20) + recordSize);
    std::size_t carried = 0;  // the start of a record split between two reads
    std::uint64_t sum = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data() + carried, block.size() - recordSize);
        if (n < 0) {
            std::perror(argv[1]);
            return 1;
        }
        if (n == 0) break;
        const std::size_t filled = carried + static_cast<std::size_t>(n);
        const std::size_t whole = filled - filled % recordSize;
        for (std::size_t at = 0; at < whole; at += recordSize)
            sum += block[at + filesAt] | block[at + filesAt + 1] << 8;
        carried = filled - whole;
        std::memmove(block.data(), block.data() + whole, carried);
    }
    ::close(fd);
    std::printf("%llu\n", static_cast<unsigned long long>(sum));
    return 0;
}
