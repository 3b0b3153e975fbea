#pragma once

#include "core/async/clock_timer.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/view_ref.h"
#include "features/search/search_rows_model.h"
#include "state/search/search_answering.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

// The search tab's state: the box and its 300 ms debounce, the selected tab, the chip labels,
// the rows of the last answer, the recent searches and what opening a row does. The answer is
// searchResultsProvider's; the query is searchQueryProvider's, so it outlives the screen.
class SearchScreenController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged FINAL)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged FINAL)
    Q_PROPERTY(int tab READ tab NOTIFY tabChanged FINAL)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY answerChanged FINAL)
    // "idle", "loading", "failed", "noResults", "nothingInTab" or "list".
    Q_PROPERTY(QString view READ view NOTIFY answerChanged FINAL)
    // The title of the "noResults" view.
    Q_PROPERTY(QString noResultsTitle READ noResultsTitle NOTIFY answerChanged FINAL)
    // Headers and hits of the selected tab, in answer order; a new answer changes them in place.
    Q_PROPERTY(zv::SearchRowsModel *rows READ rows CONSTANT FINAL)
    Q_PROPERTY(QStringList recentSearches READ recentSearches NOTIFY recentSearchesChanged FINAL)
    Q_PROPERTY(QStringList moodWords READ moodWords CONSTANT FINAL)

public:
    enum Tab { All = 0, Live = 1, Movies = 2, SeriesTab = 3 };
    Q_ENUM(Tab)

    explicit SearchScreenController(QObject *parent = nullptr);
    ~SearchScreenController() override;

    static constexpr std::chrono::milliseconds debounce{300};

    QString text() const { return m_text; }
    QString query() const { return m_query; }
    int tab() const { return m_tab; }
    QStringList tabLabels() const;
    QString view() const;
    QString noResultsTitle() const;
    SearchRowsModel *rows() const { return m_rows; }
    QStringList recentSearches() const { return m_recent; }
    QStringList moodWords() const;

    // The box's text changed by typing: runs as the query 300 ms after the last change.
    Q_INVOKABLE void edit(const QString &text);
    // The keyboard's search action.
    Q_INVOKABLE void submit(const QString &text);
    // The box's clear button.
    Q_INVOKABLE void clearBox();
    // A recent search or a mood word.
    Q_INVOKABLE void pickQuery(const QString &text);
    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE void clearRecent();
    // Opens the row of `kind` ("live", "movie", "series") at `index` of its section: a channel
    // in the player, a film or series on its page, after the adult gate when it is adult.
    Q_INVOKABLE void openRow(const QString &kind, int index, QObject *context);
    // Key moves over `rows`, which pass over the section headers: the first result row (0 when
    // there is none), and the result row `step` (-1 or 1) away from `from` (-1 when there is none).
    Q_INVOKABLE int firstResultRow() const;
    Q_INVOKABLE int nextResultRow(int from, int step) const;

    const SearchResults &answer() const { return m_answer; }
    bool answerFailed() const { return m_failed; }

Q_SIGNALS:
    void textChanged();
    void queryChanged();
    void tabChanged();
    void answerChanged();
    void recentSearchesChanged();
    // The rows are another answer's or another tab's: the list starts again from its top.
    void rowsRenewed();
    // Picking a query or submitting wants the keyboard's focus let go.
    void releaseFocus();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void runQuery(const QString &text);
    void setQuery(const QString &trimmed);
    void recordRecent(const QString &trimmed);
    void setText(const QString &text);
    bool rebuildRows();
    QString shownTitle(const QString &title);
    void traceRows();
    const SearchResult *resultAt(const QString &kind, int index) const;

    std::unique_ptr<ViewRef> m_ref;
    std::unique_ptr<ClockTimer> m_debounce;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QString m_text;
    QString m_query;
    int m_tab = All;
    bool m_loading = false;
    bool m_failed = false;
    SearchResults m_answer;
    SearchRowsModel *m_rows = new SearchRowsModel(this);
    // The lines are the last answer's, kept while the next one loads.
    bool m_rowsHeld = false;
    QHash<QString, QString> m_shownTitles;
    QStringList m_recent;
};

} // namespace zv
