// The update check: asks the update service whether a newer release exists.
#pragma once

#include <optional>

#include "update/release.h"
#include "update/settings.h"

namespace tessaloom::update {

// The newer update, none when there is none; an error text when the service
// can't be reached, answers with an error or with no valid release.
Result<std::optional<Update>> check_for_update(const UpdateSettings& settings, const std::string& endpoint);

}  // namespace tessaloom::update
