/*
 * Fills the endpoint's placeholders with this build's version, sends one JSON request under the
 * check and stall limits, and has the answer's status and body read as an update, as none or as an
 * error.
 */
#include "update/check.h"

#include "lib/config.h"
#include "update/endpoint.h"
#include "update/http_get.h"

namespace tessaloom::update {

Result<std::optional<Update>> check_for_update(const UpdateSettings& settings, const std::string& endpoint) {
  HttpGet get;
  get.url = fill_placeholders(endpoint, kVersion);
  get.accept = "application/json";
  get.limits = HttpLimits{settings.check_limit, settings.check_limit, settings.stall_limit};
  get.loopback_http = settings.loopback_http;
  auto answer = http_get(get);
  if (!answer) return answer.error();
  return read_answer(answer->status, answer->body, kVersion, settings.loopback_http);
}

}  // namespace tessaloom::update
