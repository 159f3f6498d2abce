#pragma once

#include <cstddef>
#include <string>

// A UTF-8 page of at least nBytes bytes: headings, paragraphs with bold,
// italic, links and styled spans, lists and small tables. The same bytes for
// the same size on every run.
std::string MakeHtmlBenchPage(size_t nBytes);
