#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// A temporary file of the program's own that holds what a result cannot keep in memory. It is
// made on first use, already unlinked and readable by its owner only, so nothing is left
// behind when the program ends, however it ends.
class SpillFile {
public:
    // folder empty: the user's cache folder, else the temporary folder.
    explicit SpillFile(QString folder = {}) : folder_(std::move(folder)) { }
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;
    ~SpillFile();

    // Room for bytes more at the end, at an offset aligned for mapping.
    std::uint64_t Reserve(size_t bytes);
    // Writes the bytes of room that Reserve gave. A disk that is full fails here with a clear
    // error, so that bytes are only ever mapped once the disk holds them: a mapped write
    // that finds no room would be a fault, not an error.
    void Write(std::uint64_t offset, const char* data, size_t bytes);
    // Maps bytes that Write wrote, for reading and writing.
    char* Map(std::uint64_t offset, size_t bytes);
    static void Unmap(char* at, size_t bytes);
    // Gives its disk space back.
    void Clear();

private:
    void Open();

    QString folder_;
    int fd_ = -1;
    std::uint64_t end_ = 0;
};
