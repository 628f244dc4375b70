#pragma once
// The properties of a view or dialog as a tree model with two columns, name and value: rows are
// property nodes (categories with their properties, properties with sub-properties). The model
// listens to every property it holds and refreshes the enabled states when one changes.

#include "orvo/orvo_model.h"
#include "orvo/orvo_modeleditorfactory.h"
#include "orvo/orvo_propertycategory.h"
#include "orvo/orvo_propertynode.h"

namespace orvo {

class Archive;

enum PropertyModelRole : int {
    RolePropertyId = 17,
};

enum PropertyFlag : std::uint32_t {
    PropertyFlagEditable = 0x2,
    PropertyFlagDefault = 0x8,
    PropertyFlagCategory = 0x10,
};

class PropertyModel : public Model, public gui::wx::ModelEditorFactory, public PropertyListener
{
public:
    PropertyModel();
    ~PropertyModel() override;

    /// Adds the property (taking a reference) under the node of `parent`, or at the top level.
    Property* addProperty(Property* property, Property* parent = nullptr);
    /// The top-level category of that id, created at the end when there is none.
    PropertyCategory* category(const String& id, const String& name);
    /// Depth first, a node's own property before its children.
    Property* findProperty(const String& id) const;
    Property* propertyAt(const ModelIndex& index) const;
    void clear();
    /// An array of {"id", "name", "value", "hint"[, "properties"]} objects.
    Variant toVariant() const;
    /// One element per property, named by its id; only properties that want saving are written.
    void serialize(Archive& archive);

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex createIndex(int row, int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    bool hasChildren(const ModelIndex& index) const override;
    bool isExpandable(const ModelIndex& index) const override;
    bool isExpanded(const ModelIndex& index) const override;
    void setExpanded(const ModelIndex& index, bool expanded) override;
    std::uint32_t flags(const ModelIndex& index) const override;
    int columnSpan(const ModelIndex& index) const override;

    bool editsRootModel() const override;
    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                           const gui::wx::ModelEditorStyle& style, ModelEditorHost* host) override;
    void endEdit(wxWindow* editor, Model& model, const ModelIndex& index, const gui::wx::ModelEditorStyle& style,
                 ModelEditorHost* host) override;

    void onPropertyChanged(Property* property) override;

    PropertyNode* root() const
    {
        return m_root.get();
    }

    Signal<> propertiesChanged;
    Signal<Property*> propertyChanged;

private:
    /// The node whose children the index's row counts.
    PropertyNode* parentNodeOf(const ModelIndex& index) const;
    PropertyNode* nodeAt(const ModelIndex& index) const;
    void detachAll(PropertyNode* node);
    void serializeNode(Archive& archive, PropertyNode* node);

    RCPtr<PropertyNode> m_root;
};

} // namespace orvo
