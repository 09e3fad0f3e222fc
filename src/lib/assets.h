// The web interface the executable carries: each file Brotli-compressed,
// decompressed whenever it is served, looked up by exact path.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tessaloom {

struct EmbeddedAsset {
  std::string_view path;  // "/index.html"
  std::span<const std::uint8_t> body;  // one Brotli stream
};

struct AssetTable {
  std::span<const EmbeddedAsset> assets;
  // "'sha256-<base64>'" of every script's uncompressed bytes.
  std::span<const std::string_view> script_hashes;
  // Hashes of the inline scripts of each page, by page path.
  std::map<std::string, std::vector<std::string>> page_hashes;
};

// The table the build generated from the web interface.
const AssetTable& embedded_assets();

struct ServedAsset {
  std::string path;  // the record that answered, e.g. "/index.html"
  std::string content_type;
  std::vector<std::uint8_t> body;
  std::optional<std::string> csp;  // only for pages
};

// Finds the record for a request path: trailing "/" dropped, percent-decoded,
// then the path, the path + ".html", the path + "/index.html", "index.html".
const EmbeddedAsset* resolve_asset(const AssetTable& table, std::string_view request_path);

std::string content_type_for(std::string_view path);

// Decompresses one record; a page also gets its content-security policy with
// a fresh nonce for each "{{nonce}}" placeholder it holds and the script hashes.
Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path, std::string_view base_csp);

// Adds 'self' when missing, the nonces, the script hashes and the page's
// hashes to script-src.
std::string page_csp(std::string_view base_csp, const std::vector<std::string>& nonces,
                     std::span<const std::string_view> script_hashes, const std::vector<std::string>& page_hashes);

Result<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace tessaloom
