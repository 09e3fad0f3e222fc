/*
 * Turns a request path into a response from a table of Brotli-compressed web assets. serve_asset
 * leads: it resolves the path to an entry, unpacks the body and picks the content type from the
 * entry's own path. For an HTML entry it then swaps each nonce placeholder for random text and
 * builds a content security policy listing those same nonces, so body and policy must be sent
 * together.
 */
#include "lib/assets.h"

#include <brotli/decode.h>
#include <fmt/format.h>
#include <openssl/rand.h>

#include "common/base64.h"

namespace tessaloom {
namespace {

// Bounds a decompressed asset: the largest script is about 1 MB.
constexpr std::size_t kMaxAssetBytes = 64u << 20;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A broken escape such as "%4" or "%zz" is copied as it stands. Decoding runs once: "%2541" gives
// "%41", not "A".
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

// One leading slash in the table's path is ignored, so the entry "/app.css" is found as "app.css".
// The result points into the table and is good only as long as the table is.
const EmbeddedAsset* find(const AssetTable& table, std::string_view relative) {
  for (const auto& asset : table.assets) {
    std::string_view p = asset.path;
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    if (p == relative) return &asset;
  }
  return nullptr;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

// "/editor/" is tried as "editor", "editor.html" and "editor/index.html", then as the plain
// "index.html". An unknown path thus gets the main page, and null comes back only when the table
// has no "index.html" either.
const EmbeddedAsset* resolve_asset(const AssetTable& table, std::string_view request_path) {
  std::string_view raw = request_path;
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  std::string path = percent_decode(raw);
  if (path.empty()) path = "index.html";
  if (path.front() == '/') path.erase(0, 1);
  // Still needed after the check above: "//" loses one slash at each end and comes out empty.
  if (path.empty()) path = "index.html";
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("index.html")}) {
    if (const EmbeddedAsset* asset = find(table, candidate)) return asset;
  }
  return nullptr;
}

std::string content_type_for(std::string_view path) {
  if (ends_with(path, ".html")) return "text/html";
  if (ends_with(path, ".js") || ends_with(path, ".mjs")) return "text/javascript";
  if (ends_with(path, ".css")) return "text/css";
  if (ends_with(path, ".woff2")) return "font/woff2";
  if (ends_with(path, ".ico")) return "image/x-icon";
  if (ends_with(path, ".json")) return "application/json";
  if (ends_with(path, ".png")) return "image/png";
  if (ends_with(path, ".svg")) return "image/svg+xml";
  if (ends_with(path, ".avif")) return "image/avif";
  return "application/octet-stream";
}

std::string page_csp(std::string_view base_csp, const std::vector<std::string>& nonces,
                     std::span<const std::string_view> script_hashes, const std::vector<std::string>& page_hashes) {
  std::vector<std::string> directives;
  std::string_view rest = base_csp;
  while (!rest.empty()) {
    auto cut = rest.find(';');
    std::string_view part = rest.substr(0, cut);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) directives.emplace_back(part);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  auto add_sources = [&](std::string& d) {
    for (const auto& n : nonces) d += fmt::format(" 'nonce-{}'", n);
    // Hashes go in as they are, so they must already carry their single quotes.
    for (auto h : script_hashes) d += fmt::format(" {}", h);
    for (const auto& h : page_hashes) d += fmt::format(" {}", h);
  };
  bool found = false;
  for (auto& d : directives) {
    // Takes "script-src" bare or followed by a space, so "script-src-elem" is left alone.
    if (d != "script-src" && d.rfind("script-src ", 0) != 0) continue;
    found = true;
    // The added space lets the search match 'self' as a whole word at the end too.
    if ((d + " ").find(" 'self' ") == std::string::npos) d += " 'self'";
    add_sources(d);
  }
  // Without a script-src, browsers judge scripts by default-src; the new directive takes over from
  // it.
  if (!found) {
    std::string d = "script-src 'self'";
    add_sources(d);
    directives.push_back(d);
  }
  std::string out;
  for (std::size_t i = 0; i < directives.size(); ++i) {
    if (i) out += "; ";
    out += directives[i];
  }
  return out;
}

Result<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return error("out of memory");
  std::vector<std::uint8_t> out;
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  std::uint8_t buffer[65536];
  BrotliDecoderResult result;
  do {
    std::size_t available_out = sizeof buffer;
    std::uint8_t* next_out = buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.insert(out.end(), buffer, next_out);
    // Checked after each piece of up to 64 KiB, so the output stays bounded however far the input
    // expands. The result is overwritten because this last piece may have reported success.
    if (out.size() > kMaxAssetBytes) {
      result = BROTLI_DECODER_RESULT_ERROR;
      break;
    }
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(state);
  // Input that stops short ends the loop with a request for more, which counts as damage too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return error("a web asset is damaged");
  return out;
}

Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path, std::string_view base_csp) {
  const EmbeddedAsset* asset = resolve_asset(table, request_path);
  if (!asset) return error(fmt::format("no web asset for {}", request_path));
  auto body = brotli_decompress(asset->body);
  if (!body) return body.error();
  ServedAsset served{std::string(asset->path), content_type_for(asset->path), std::move(*body), std::nullopt};
  // Tests the path found, not the one asked for: a request that fell back to "index.html" gets a
  // policy as well.
  if (ends_with(asset->path, ".html")) {
    // Each placeholder gets a fresh nonce of its own, which the policy lists.
    std::string_view text(reinterpret_cast<const char*>(served.body.data()), served.body.size());
    std::vector<std::string> nonces;
    constexpr std::string_view placeholder = "{{nonce}}";
    if (text.find(placeholder) != std::string_view::npos) {
      std::string page(text);
      for (auto at = page.find(placeholder); at != std::string::npos;) {
        std::uint8_t random[16];
        if (RAND_bytes(random, sizeof random) != 1) return error("no random bytes for a page's nonce");
        nonces.push_back(base64_encode(std::span<const std::uint8_t>(random, sizeof random)));
        page.replace(at, placeholder.size(), nonces.back());
        // Resumes after the inserted nonce, so replaced text isn't scanned again.
        at = page.find(placeholder, at + nonces.back().size());
      }
      // From here on "text" views a body that has been rewritten, so it must not be read again.
      served.body.assign(page.begin(), page.end());
    }
    static const std::vector<std::string> none;
    auto it = table.page_hashes.find(std::string(asset->path));
    served.csp = page_csp(base_csp, nonces, table.script_hashes, it == table.page_hashes.end() ? none : it->second);
  }
  return served;
}

}  // namespace tessaloom
