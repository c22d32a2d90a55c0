// The JSON listing: one object; sections with a key become nested objects.

#include "drive/identify/identify_listing.h"
#include "hw/cp437.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace quorbel::drive::identify {

namespace {

using Json = nlohmann::ordered_json;

Json to_json(const Scalar& scalar)
{
    return std::visit([](const auto& item) -> Json {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>)
            return nullptr;
        else
            return item;
    }, scalar);
}

Json to_json(const Value& value)
{
    return std::visit([](const auto& item) -> Json {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, DriveBytes>) {
            return cp437_to_utf8(item.bytes);   // JSON is Unicode; the drive's bytes are code page 437
        } else if constexpr (std::is_same_v<T, Members>) {
            Json object = Json::object();
            for (auto& [key, member] : item)
                object[std::string(key)] = to_json(member);
            return object;
        } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
            return nullptr;
        } else {
            return item;
        }
    }, value);
}

class JsonEmitter final : public IdentifyEmitter {
public:
    JsonEmitter() { m_open.push_back({ "", Json::object() }); }

    void begin_section(std::string_view, std::string_view key) override
    {
        m_open.push_back({ std::string(key), key.empty() ? Json() : Json::object() });
    }

    /// A keyed section becomes an object of its parent once it is complete.
    void end_section() override
    {
        auto section = std::move(m_open.back());
        m_open.pop_back();
        if (!section.key.empty())
            current()[section.key] = std::move(section.object);
    }

    void field(std::string_view, std::string_view key, const Value& value, std::string_view) override
    {
        current()[std::string(key)] = to_json(value);
    }

    void raw_words(std::string_view key, std::span<const std::uint16_t, 256> words) override
    {
        current()[std::string(key)] = std::vector<std::uint16_t>(words.begin(), words.end());
    }

    std::string dump() const
    {
        // Program texts such as a file name are not checked for UTF-8: replace rather than throw.
        return m_open.front().object.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    }

private:
    struct OpenSection {
        std::string key;   // empty: fields go to the enclosing object
        Json object;
    };

    /// The innermost open object: flat sections write into their parent's.
    Json& current()
    {
        for (auto section = m_open.rbegin(); section != m_open.rend(); ++section) {
            if (!section->key.empty() || section + 1 == m_open.rend())
                return section->object;
        }
        return m_open.front().object;
    }

    std::vector<OpenSection> m_open;
};

}

std::string identify_json(const IdentifyDescription& description, std::string_view source)
{
    JsonEmitter emitter;
    walk_identify(description, source, emitter);
    return emitter.dump();
}

}
