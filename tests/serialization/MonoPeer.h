// Runs tests/interop/NrbfPeer.cs under Mono: BinaryFormatter itself as the other side of
// the save-file tests. The peer's text form of values is built and read here as well.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "catalogue/ShopSaveFile.h"
#include "logistics/BoxFile.h"
#include "logistics/LegacyOrderFile.h"

namespace Tillwick::Testing {

class MonoPeer {
public:
    // The compiled peer, or nullptr (with the reason in `why`) when mcs or mono is missing
    // or the peer does not compile. Compiled once per build folder.
    static const MonoPeer* Get(std::string* why = nullptr);

    // BinaryFormatter.Serialize of the values in `text`; false with the peer's message.
    bool Write(const std::string& text, const std::filesystem::path& file, std::string* error = nullptr) const;
    // BinaryFormatter.Deserialize of `file`, printed as text; nullopt with the message.
    std::optional<std::string> Read(const std::filesystem::path& file, std::string* error = nullptr) const;
    // Runs the peer with `args` and returns what it prints.
    std::optional<std::string> Run(const std::string& args, const std::string& input, std::string* error) const;

    const std::filesystem::path& exe() const { return _exe; }

private:
    std::filesystem::path _exe;
};

// Values in the peer's text form.
std::string PeerText(const Quillfen::ShopSaveData& data);
std::string PeerText(std::span<const Quillfen::BoxData> boxes);
std::string PeerText(const Quillfen::TillwickData& data, int capacity = -1);

// Quotes a path or argument for /bin/sh.
std::string ShellQuote(const std::string& s);
// Runs a shell command with stdin from `input`; its stdout, or nullopt with stderr in `error`.
std::optional<std::string> RunCommand(const std::string& command, const std::string& input, int* status = nullptr, std::string* error = nullptr);

}  // namespace Tillwick::Testing
