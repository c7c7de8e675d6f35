// flat_image.h - reads an m68k program built for flat RAM: its image (NAME.bin, loaded at 0x1000)
// and its entry point (from the header of NAME.elf). Shared by the test harness and the benchmark.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline bool flat_image_read_file(const std::string &path, std::vector<uint8_t> &data)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

// False when either file is missing or the ELF header is short.
inline bool flat_image_load(const std::string &bin, const std::string &elf, std::vector<uint8_t> &image,
                            uint32_t &entry)
{
    std::vector<uint8_t> header;
    if (!flat_image_read_file(bin, image) || !flat_image_read_file(elf, header) || header.size() < 28)
        return false;
    entry = uint32_t(header[24]) << 24 | uint32_t(header[25]) << 16 | uint32_t(header[26]) << 8 | header[27];
    return true;
}
