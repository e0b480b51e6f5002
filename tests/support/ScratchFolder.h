#pragma once

// A fresh folder under the system's temporary folder, removed with all it holds,
// and the reading and writing of whole files in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

class ScratchFolder
{
public:
    // `prefix` begins the folder's name, e.g. "ovarel-cat-".
    explicit ScratchFolder(const std::string &prefix)
    {
#ifdef _WIN32
        // No mkdtemp: a random name, made only if no other bears it.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::filesystem::path candidate =
                std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
            if (std::filesystem::create_directory(candidate))
                m_path = candidate;
        }
        if (m_path.empty())
            throw std::runtime_error("no scratch folder could be made");
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
#endif
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path &path() const
    {
        return m_path;
    }
    std::filesystem::path operator/(const std::string &name) const
    {
        return m_path / name;
    }

private:
    std::filesystem::path m_path;
};

// Makes `link` a symbolic link to `target`. Windows gives links only with a
// privilege (and Wine makes none): there, false when the system refuses it.
// Elsewhere a failure throws.
inline bool makeSymlink(const std::filesystem::path &target, const std::filesystem::path &link)
{
#ifdef _WIN32
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    return !ec;
#else
    std::filesystem::create_symlink(target, link);
    return true;
#endif
}

inline std::string readBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
