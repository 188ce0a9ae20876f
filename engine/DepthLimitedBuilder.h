#pragma once

#include <nlohmann/json.hpp>
#include <cstddef>
#include <string>

namespace kvn
{
// Builds a document from the JSON library's SAX events as its own parsers do, but refuses nesting
// deeper than any preset document has. Writing and reading BSON descend one call per level, so
// a crafted state of a few hundred kilobytes would otherwise exhaust the stack of the thread
// that handles it. The plug-in reads the host state with it, and the offline host converts a
// preset document to a host state with it, so both refuse the same depth.
class DepthLimitedBuilder
{
public:
    using json = nlohmann::json;

    // A preset document nests five levels deep (document, curve list, curve, point list, point).
    static constexpr int maxDepth = 32;

    explicit DepthLimitedBuilder(json& result) : builder(result, true) {}

    bool null() { return builder.null(); }
    bool boolean(bool value) { return builder.boolean(value); }
    bool number_integer(json::number_integer_t value) { return builder.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return builder.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) { return builder.number_float(value, text); }
    bool string(json::string_t& value) { return builder.string(value); }
    bool binary(json::binary_t& value) { return builder.binary(value); }
    bool key(json::string_t& value) { return builder.key(value); }
    bool start_object(std::size_t size) { return enter() && builder.start_object(size); }
    bool end_object() { --depth; return builder.end_object(); }
    bool start_array(std::size_t size) { return enter() && builder.start_array(size); }
    bool end_array() { --depth; return builder.end_array(); }

    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error)
    {
        return builder.parse_error(position, token, error);
    }

    // Whether the build stopped at a level beyond maxDepth.
    bool wasTooDeep() const { return tooDeep; }

private:
    bool enter()
    {
        tooDeep = tooDeep || ++depth > maxDepth;
        return ! tooDeep;
    }

    nlohmann::detail::json_sax_dom_parser<json> builder;
    int depth = 0;
    bool tooDeep = false;
};
} // namespace kvn
