/*
 * Reads a VST3 module's factory records as a host would before creating anything. It loads the
 * Linux bundle's shared library, looks up its three exported entry points and calls ModuleEntry.
 * It then reads the factory record and each class's record, using the extended records when the
 * factory answers for IPluginFactory2. Everything read is copied into FactoryInfo's strings. The
 * factory references are released before ModuleExit and dlclose, because that code lives in the
 * library.
 */
#include "FactoryInfo.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

namespace
{
using ModuleEntryFunction = bool (*) (void*);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = Steinberg::IPluginFactory* (*)();

// {0007B650-F24B-4C0B-A464-EDB9F00B2ABB}: the interface ID of IPluginFactory2.
const Steinberg::TUID pluginFactory2Iid = INLINE_UID (0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
} // namespace

juce::File bundleLibrary (const juce::File& bundle)
{
    // For a bundle Foo.vst3 this gives Foo.vst3/Contents/x86_64-linux/Foo.so; only that
    // architecture's folder is looked in.
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-linux")
                 .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

std::optional<FactoryInfo> readFactoryInfo (const juce::File& bundle, juce::String& error)
{
    const auto library = bundleLibrary (bundle);
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here with a dlerror
    // message. RTLD_LOCAL keeps the library's symbols from resolving libraries loaded later.
    auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        error = "cannot open " + library.getFullPathName() + ": " + juce::String (dlerror());
        return std::nullopt;
    }

    auto moduleEntry = (ModuleEntryFunction) dlsym (handle, "ModuleEntry");
    auto moduleExit = (ModuleExitFunction) dlsym (handle, "ModuleExit");
    auto getFactory = (GetFactoryFunction) dlsym (handle, "GetPluginFactory");

    // Unless all three entry points exist, nothing in the library is called; it is only closed.
    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr)
    {
        error = "the library lacks ModuleEntry, ModuleExit or GetPluginFactory";
        dlclose (handle);
        return std::nullopt;
    }

    // After a failed ModuleEntry the library is closed without calling ModuleExit.
    if (! moduleEntry (handle))
    {
        error = "ModuleEntry failed";
        dlclose (handle);
        return std::nullopt;
    }

    FactoryInfo result;

    if (auto* factory = getFactory())
    {
        // The braces zero the record, so fields the factory leaves unset come through as empty
        // strings and zeros.
        Steinberg::PFactoryInfo info {};
        factory->getFactoryInfo (&info);
        result.vendor = info.vendor;
        result.url = info.url;
        result.email = info.email;
        result.flags = info.flags;

        Steinberg::IPluginFactory2* factory2 = nullptr;
        // factory2 starts null and is checked before each use. A successful query holds a
        // reference, released after the class loop.
        factory->queryInterface (pluginFactory2Iid, (void**) &factory2);

        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            FactoryInfo::ClassInfo entry;

            // Only the extended record carries sub-categories, vendor, version, SDK version and
            // class flags; on the basic path they stay empty and zero.
            if (factory2 != nullptr)
            {
                Steinberg::PClassInfo2 classInfo {};
                factory2->getClassInfo2 (i, &classInfo);
                entry.category = classInfo.category;
                entry.name = classInfo.name;
                entry.subCategories = classInfo.subCategories;
                entry.vendor = classInfo.vendor;
                entry.version = classInfo.version;
                entry.sdkVersion = classInfo.sdkVersion;
                entry.cardinality = classInfo.cardinality;
                entry.classFlags = classInfo.classFlags;
            }
            else
            {
                Steinberg::PClassInfo classInfo {};
                factory->getClassInfo (i, &classInfo);
                entry.category = classInfo.category;
                entry.name = classInfo.name;
                entry.cardinality = classInfo.cardinality;
            }

            result.classes.push_back (entry);
        }

        if (factory2 != nullptr)
            factory2->release();

        factory->release();
    }
    else
    {
        error = "GetPluginFactory returned nothing";
    }

    // Runs only after both factory references are released, and dlclose only after ModuleExit.
    moduleExit();
    dlclose (handle);

    // No classes means no result. That includes the case where GetPluginFactory returned null, the
    // only one here that sets error.
    if (result.classes.empty())
        return std::nullopt;

    return result;
}
