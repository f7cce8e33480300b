/*
 * Draws the text of a document's stories into a PDF with cairo. WritePdf lists the pages by
 * walking the spreads, then composes each story and sorts its visible lines into lists by page. A
 * second pass draws page by page, because a story may run over several pages while cairo finishes
 * one page before the next. The drawing goes to a temporary file that is renamed over the target
 * at the end. The font cache flag is the one thing that outlives a call.
 */
#include "host/pdf/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/layout/text_composer.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// The font caches cairo and fontconfig keep for the process, given back when
// the runtime is unloaded, so that a leak check at exit sees only real leaks.
struct FontCaches {
  bool used = false;
  ~FontCaches() {
    if (!used) return;
    // cairo goes first because its cached fonts hold fontconfig objects, which must be released
    // before FcFini shuts fontconfig down.
    cairo_debug_reset_static_data();
    FcFini();
  }
};
FontCaches g_FontCaches;

struct Placed {
  PMPoint at;  // pasteboard, on the baseline
  double size = kDefaultPointSize;
  std::string text;
};

// The text of a line as drawn: without its paragraph mark and other control units.
std::string LineText(const StoryRecord& story, const ComposedLine& line) {
  std::u16string units;
  const auto end = std::min<std::size_t>(story.text.size(), static_cast<std::size_t>(line.start + line.length));
  for (std::size_t i = static_cast<std::size_t>(std::max(0, line.start)); i < end; ++i) {
    const char16_t c = story.text[i];
    // Turning these units into spaces lets the trim below drop a paragraph mark at the end, while
    // a tab inside the line still separates words: "A", tab, "B", return becomes "A B".
    units.push_back(c < 0x20 || c == 0xFEFF || c == 0xFFFC ? u' ' : c);
  }
  while (!units.empty() && units.back() == u' ') units.pop_back();
  return win::Utf16ToUtf8(units);
}

}  // namespace

bool WritePdf(const DocumentData& data, const std::u16string& title, const std::string& path, std::string* error) {
  const auto* doc = data.Get<DocumentRecord>(data.root);
  if (!doc) {
    if (error) *error = "the document has no root";
    return false;
  }
  // The document's pages, in spread order, with what lies on each.
  std::vector<UID> pages;
  for (UID s : doc->spreads) {
    if (const auto* spread = data.Get<SpreadRecord>(s)) pages.insert(pages.end(), spread->pages.begin(), spread->pages.end());
  }
  // A line whose frame names a page that no spread lists stays in this map and is not drawn.
  std::map<UID, std::vector<Placed>> onPage;
  for (UID storyUid : doc->stories) {
    const auto* story = data.Get<StoryRecord>(storyUid);
    if (!story) continue;
    const ComposedStory composed = ComposeStory(data, storyUid);
    for (const ComposedLine& line : composed.lines) {
      // The composer's frame index is checked before use; a line with index -1, or one past the
      // story's last frame, has no place to be drawn.
      if (line.frame < 0 || static_cast<std::size_t>(line.frame) >= story->frames.size()) continue;
      const auto* frame = data.Get<FrameRecord>(story->frames[static_cast<std::size_t>(line.frame)]);
      if (!frame || frame->hidden) continue;
      Placed p;
      p.at = line.transform.Transformed(PMPoint(line.origin_x, -line.origin_y));
      p.size = line.text_height > 0 ? line.text_height : kDefaultPointSize;
      p.text = LineText(*story, line);
      if (!p.text.empty()) onPage[frame->page].push_back(std::move(p));
    }
  }

  std::string temp = path + ".XXXXXX";
  // The temporary file lies in the target's folder, so the rename stays within one file system.
  // The descriptor is closed at once, since cairo opens the file by name.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    if (error) *error = "cannot write beside " + path;
    return false;
  }
  ::close(fd);
  g_FontCaches.used = true;
  cairo_surface_t* surface = cairo_pdf_surface_create(temp.c_str(), 612, 792);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, win::Utf16ToUtf8(title).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "qdxhost");
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "Helvetica", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (UID pageUid : pages) {
    const auto* page = data.Get<LayoutPageRecord>(pageUid);
    if (!page) continue;
    const PMPoint topLeft = page->transform.Transformed(page->bounds.LeftTop());
    const double width = std::max(1.0, page->bounds.Width());
    const double height = std::max(1.0, page->bounds.Height());
    // cairo applies a size to the current page, so it must be set before anything is drawn there.
    // The 612 by 792 given at creation is replaced here.
    cairo_pdf_surface_set_size(surface, width, height);
    for (const Placed& p : onPage[pageUid]) {
      cairo_set_font_size(cr, p.size);
      // Pasteboard to page: with the page's corner at (36, 50), a baseline start at (100, 250) is
      // drawn at (64, 200).
      cairo_move_to(cr, p.at.x - topLeft.x, p.at.y - topLeft.y);
      cairo_show_text(cr, p.text.c_str());
    }
    // Called for pages without text too, so blank pages keep their place in the PDF.
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes out the rest of the file, so the status is read after it to catch late write
  // errors, and before the surface is released.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS || pages.empty() || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    if (error) *error = pages.empty() ? "the document has no pages" : std::string("cannot write ") + path + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace host
