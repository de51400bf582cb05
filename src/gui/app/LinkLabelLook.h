#pragma once
// Label buttons that open an explanation look and behave like links: link colour,
// underlined under the pointer or with the keyboard focus, the tooltip "点击查看说明",
// reached with Tab, opened with Enter or Space as with a click.
class QToolButton;

namespace LinkLabelLook {
void apply(QToolButton *label);
}
