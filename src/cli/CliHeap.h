#pragma once
// The heap of pluvix-cli. The tool runs once and briefly on up to tens of thousands of
// segments: the heap grows in one large step that the kernel may back with 2 MB pages
// (one page fault where a network's records would take hundreds), and memory freed
// between the steps of a run (the file's text, the rows read) is kept for the next.
namespace Cli {
// Call once, first thing in main. Does nothing where the C library or the system offers
// none of this.
void prepareHeap();
}
