// A content folder's files, links followed.
#include "content_files.h"

#include <algorithm>

#include "tool_util.h"

namespace starcz::tool {

ContentFiles list_content_files(files::FileSystem& fs, const std::string& folder) {
  ContentFiles found;
  found.names = fs.list_plain_files(folder);
  for (const std::string& link : fs.list_linked_files(folder)) {
    // The name is appended to folder as it is, so folder must already end with its separator.
    if (fs.file_exists(folder + link)) {
      found.names.push_back(link);
    } else {
      found.dangling.push_back(link);
    }
  }
  // The links were appended after the plain files, so only a sort here gives one byte order;
  // dangling keeps the order of the listing.
  std::sort(found.names.begin(), found.names.end());
  return found;
}

std::string dangling_link_problem(const std::string& shown) {
  return printable(shown) +
         " is a symbolic link that leads to no file: put the file itself there or remove the link";
}

}  // namespace starcz::tool
