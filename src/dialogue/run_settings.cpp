#include "dialogue/run_settings.h"

namespace fw {

std::string g_invoke_path;

}  // namespace fw
