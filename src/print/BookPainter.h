#pragma once
// Lays a printed calculation book out on pages: a header with the program, the title
// and the date on every page and the page number below; the place, the formula drawn as
// a fraction with its source and area; then the book text (modes 1–3, portrait) or the
// inputs and the segment grid (mode 4, landscape, the header row repeated on every page,
// the columns split over several pages when they do not fit one).
#include "print/PrintedBook.h"

class QPagedPaintDevice;

// Paints book on device (a QPrinter or a QPdfWriter), whose page size is A4 unless set
// before; the orientation is set here. Returns the number of pages; 0 when the device
// could not be painted on.
int PaintBook(const PrintedBook &book, QPagedPaintDevice &device);

// Writes book as a PDF file through a temporary file that replaces path only when
// complete. Throws CoreError when it cannot be written.
void WriteBookPdf(const PrintedBook &book, const QString &path);
