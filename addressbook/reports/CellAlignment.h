#pragma once

namespace reports {

// General leaves the side to the value's kind, as a fresh cell does.
enum class HorizontalAlign { General, Left, Centre, Right };
enum class VerticalAlign { Top, Centre, Bottom };

} // namespace reports
