#pragma once
// The control's log measured without and then with an accessibility client (log_a11y.cpp).

namespace bench {

void RunLogA11y(int runs);

} // namespace bench
