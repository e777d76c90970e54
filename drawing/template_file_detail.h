#pragma once

// The file save with a step for the tests: beforeRename runs once the
// temporary file is complete, before it replaces the target (a signal raised
// there shows what an interrupted save leaves).

#include <functional>
#include <string>
#include <string_view>

namespace template_detail {

void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::function<void()>& beforeRename);

}  // namespace template_detail
