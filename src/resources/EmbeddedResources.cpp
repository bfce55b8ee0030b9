#include "resources/EmbeddedResources.h"

const char* resourceDataFor (const char* identifier, int& byteCount)
{
    return BinaryData::getNamedResource (identifier, byteCount);
}

const char* resourceFileNameFor (const char* identifier)
{
    // The generated lookup compares with strcmp, which must not see a null pointer.
    if (identifier == nullptr)
        return nullptr;

    return BinaryData::getNamedResourceOriginalFilename (identifier);
}
