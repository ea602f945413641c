# Writes a C++ source holding the given files of BASE/jourc/ as one data block with a table of
# paths, sizes and offsets. Used as: cmake -DOUTPUT=.. -DBASE=.. -DFILES=a|b -P embed_files.cmake
string(REPLACE "|" ";" FILES "${FILES}")
set(data "")
set(table "")
set(offset 0)
foreach(file IN LISTS FILES)
    file(READ ${BASE}/jourc/${file} hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND data "    // jourc/${file}\n    ${bytes}\n")
    string(APPEND table "    {\"jourc/${file}\", ${size}, ${offset}},\n")
    math(EXPR offset "${offset} + ${size}")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Generated from journaline/renderer/files by embed_files.cmake.

#include <cstring>

#include \"journaline/profiling.h\"

namespace {

const unsigned char kData[] = {
${data}};

struct EmbeddedFile {
    const char* path;
    unsigned size;
    unsigned offset;
};

const EmbeddedFile kFiles[] = {
${table}};

const EmbeddedFile* find(const char* path)
{
    if (!path)
        return nullptr;
    for (const EmbeddedFile& file : kFiles)
        if (std::strcmp(file.path, path) == 0)
            return &file;
    return nullptr;
}

} // namespace

unsigned getEmbeddedFileSize(const char* path)
{
    const EmbeddedFile* file = find(path);
    return file ? file->size : 0;
}

const char* getEmbeddedFileData(const char* path)
{
    const EmbeddedFile* file = find(path);
    return file ? reinterpret_cast<const char*>(kData) + file->offset : nullptr;
}
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
